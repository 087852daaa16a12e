// Compiled on its own, never in a batch, and without the C library's checked inline wrappers
// of open(): this file defines open() itself.
#undef _FORTIFY_SOURCE

#include "platform/db/open_guard.h"

#ifndef _WIN32

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace db::detail {

void (*afterLookHoldsFile)(int dirFd, const char* path) = nullptr;
ssize_t (*readForLook)(int fd, void* buffer, std::size_t size, off_t offset) = ::pread;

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

// The lists are never freed: a call at the process's exit, after the destructors of statics,
// still finds them.
constinit std::mutex g_mutex;
constinit std::atomic<int> g_guarded{0};
constinit std::vector<Guarded>* g_files = nullptr;
constinit std::uint64_t g_nextToken = 1;

// A write past the file-size limit (ulimit -f, fsize in limits.conf) ends the process with
// SIGXFSZ unless the signal is caught or ignored: the program would vanish half-way through a
// copy or a new database and leave the partial files behind. Caught instead, the write fails
// with EFBIG, as a write to a full disk fails, and every writer reports it and clears up after
// itself. Set here, as the process starts, because every program that links the database layer,
// each test program too, has this file (the connection hands SQLite its calls past the guard), so
// no path of ours writes before it is in place. Caught by a handler that does nothing rather than
// ignored: an ignored signal stays ignored in a program this one starts (a viewer, SQLite's
// shell), while a caught one goes back to the default there.
void noteWritePastSizeLimit(int) {}

class WritesPastSizeLimitFail {
public:
    WritesPastSizeLimitFail()
    {
        struct sigaction caught {};
        caught.sa_handler = &noteWritePastSizeLimit;
        caught.sa_flags = SA_RESTART;
        sigemptyset(&caught.sa_mask);
        ::sigaction(SIGXFSZ, &caught, nullptr);
    }
};
const WritesPastSizeLimitFail g_writesPastSizeLimitFail;

// Leaves errno as the caller had it, whatever the checks set on the way.
class KeepErrno {
public:
    KeepErrno() : m_saved(errno) {}
    ~KeepErrno() { errno = m_saved; }
    KeepErrno(const KeepErrno&) = delete;
    KeepErrno& operator=(const KeepErrno&) = delete;

private:
    int m_saved;
};

int rawOpenAt(int dirFd, const char* path, int flags, mode_t mode)
{
    return int(::syscall(SYS_openat, dirFd, path, flags | O_LARGEFILE, mode));
}

bool same(const struct stat& status, dev_t dev, ino_t ino) { return status.st_dev == dev && status.st_ino == ino; }

// SQLite's names as a file system that ignores case compares them (a CIFS share, FAT, exFAT):
// there "S.sqlite-JOURNAL" is the journal SQLite calls "S.sqlite-journal". Compared so on every
// file system, since nothing of ours needs another spelling of those names; only ASCII letters
// fold, as they do on all of those.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

bool endsWithIgnoringAsciiCase(std::string_view name, std::string_view suffix)
{
    return name.size() >= suffix.size() && sameIgnoringAsciiCase(name.substr(name.size() - suffix.size()), suffix);
}

bool isCompanionName(std::string_view name, const std::string& base)
{
    if (name.size() < base.size() || !sameIgnoringAsciiCase(name.substr(0, base.size()), base))
        return false;
    for (std::string_view companion : kCompanions) {
        if (sameIgnoringAsciiCase(name.substr(base.size()), companion))
            return true;
    }
    return false;
}

// A name as the kernel takes it: trailing slashes and "/." name the folder (or file) before them,
// so "db-journal/" and "db-journal/." are "db-journal".
std::string kernelName(std::string_view path)
{
    std::string name(path);
    for (;;) {
        if (name.size() > 1 && name.back() == '/') {
            name.pop_back();
        } else if (name == "/.") {
            name = "/";
        } else if (name.size() > 2 && name.ends_with("/.")) {
            name.resize(name.size() - 2);
        } else {
            return name;
        }
    }
}

// Whether the file `status` describes is a guarded database or one of its companions now there.
// With g_mutex held.
bool isGuardedIdentity(const struct stat& status)
{
    for (const Guarded& file : *g_files) {
        if (same(status, file.dev, file.ino))
            return true;
        for (const Place& place : file.places) {
            for (std::size_t c = 1; c < std::size(kCompanions); ++c) {
                const std::string name = place.base + std::string(kCompanions[c]);
                struct stat other {};
                if (::fstatat(place.dirFd, name.c_str(), &other, AT_SYMLINK_NOFOLLOW) == 0
                    && same(status, other.st_dev, other.st_ino))
                    return true;
            }
        }
    }
    return false;
}

// The folder a name is in (the text before its last slash, resolved by the kernel, so that
// "link/.." is where the kernel takes it) and the name in it.
struct Split {
    std::string parent;
    std::string_view name;
};

Split split(std::string_view whole)
{
    const std::size_t slash = whole.rfind('/');
    if (slash == std::string_view::npos)
        return Split{".", whole};
    return Split{slash == 0 ? std::string("/") : std::string(whole.substr(0, slash)), whole.substr(slash + 1)};
}

// Gone from its name, or never there: nothing to take for a database, no link to follow.
bool notThere(int error) { return error == ENOENT || error == ENOTDIR; }

// How many links the kernel follows in one name before it gives ELOOP (MAXSYMLINKS). A walk
// that counts only the links at the end of each name it reaches counts no more than the kernel
// does, so every file the kernel can reach through a name lies within it.
constexpr int kMaxLinks = 40;

// One step of a walk along links, as the kernel takes them.
enum class Link {
    None,       // no link there (or nothing at all): the walk ends
    Followed,   // the name now is where the link leads
    CannotTell, // a link the guard cannot follow as the kernel does: refused
};

// Follows a link at the end of `path` (relative to `dirFd`, as openat takes it) once: `dirFd`
// and `path` become the name it leads to. `links` counts those the walk has followed before. A
// link past the kernel's count, one whose text cannot be read, and a relative link whose name,
// built as text from the folder's, would be longer than any name the kernel takes, cannot be
// told: the kernel follows each of them from the link's folder, wherever that text would fail.
Link followLink(int& dirFd, std::string& path, int links)
{
    char target[PATH_MAX + 1];
    const ssize_t length = ::readlinkat(dirFd, path.c_str(), target, PATH_MAX);
    if (length < 0) {
        if (errno == EINVAL || notThere(errno))
            return Link::None; // not a link, or nothing there
        struct stat status {};
        const bool link = ::fstatat(dirFd, path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
        return link ? Link::CannotTell : Link::None; // else the kernel cannot reach the name either
    }
    if (length == 0 || length >= PATH_MAX || links >= kMaxLinks)
        return Link::CannotTell;
    const std::string_view text(target, std::size_t(length));
    int nextDir = dirFd;
    std::string next;
    if (text.front() == '/') {
        nextDir = AT_FDCWD;
        next = kernelName(text);
    } else {
        const Split parts = split(path);
        if (parts.parent.size() + 1 + text.size() >= PATH_MAX)
            return Link::CannotTell;
        next = kernelName(parts.parent + '/' + std::string(text));
    }
    // A link the kernel follows to a file that its text does not name: the descriptors under
    // /proc ("/proc/self/fd/7" reads "/dir/H (deleted)" once H is removed, yet opens the file
    // still). Where the link leads somewhere, its text must lead there too, unless what it leads
    // to is nobody's companion: no regular file (a pipe reads "pipe:[…]"), or one without a name.
    struct stat reached {};
    if (::fstatat(dirFd, path.c_str(), &reached, 0) == 0) {
        struct stat named {};
        if (::fstatat(nextDir, next.c_str(), &named, 0) != 0 || !same(named, reached.st_dev, reached.st_ino))
            return S_ISREG(reached.st_mode) && reached.st_nlink > 0 ? Link::CannotTell : Link::None;
    }
    dirFd = nextDir;
    path = std::move(next);
    return Link::Followed;
}

// With g_mutex held. `follow`: the call follows a link at the end of the name (an open), or
// acts on the name itself (a rename, a removal). `path` is as the kernel takes it (kernelName).
// True too where the guard cannot tell where the name leads.
bool guardedLocked(int dirFd, std::string path, bool follow)
{
    for (int links = 0;; ++links) {
        struct stat status {};
        const bool exists = ::fstatat(dirFd, path.c_str(), &status, follow ? 0 : AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && isGuardedIdentity(status))
            return true;

        // By folder and name: a companion that SQLite has not made yet, or that another name of
        // the folder (a link, a rename) reaches.
        const auto [parent, name] = split(path);
        struct stat folder {};
        if (!name.empty() && name != "." && name != ".." && ::fstatat(dirFd, parent.c_str(), &folder, 0) == 0) {
            for (const Guarded& file : *g_files) {
                for (const Place& place : file.places) {
                    if (same(folder, place.dev, place.ino) && isCompanionName(name, place.base))
                        return true;
                }
            }
        }

        // A link to a file that does not exist yet: an open that creates it creates the target.
        if (!follow || exists)
            return false;
        switch (followLink(dirFd, path, links)) {
        case Link::None: return false;
        case Link::CannotTell: return true;
        case Link::Followed: break;
        }
    }
}

bool guarded(int dirFd, const char* path, bool follow)
{
    if (g_guarded.load(std::memory_order_acquire) == 0 || !path)
        return false;
    const KeepErrno keep;
    std::string name = kernelName(path);
    const std::lock_guard lock(g_mutex);
    return g_files && guardedLocked(dirFd, std::move(name), follow);
}

// What the look at a file finds: SQLite's header, something else (or nothing there), or a
// header this process cannot read.
enum class Header { None, Sqlite, Unreadable };

// The first 16 bytes of `fd`, read however many pieces the file system gives them in.
bool readHeader(int fd, char (&header)[16])
{
    std::size_t done = 0;
    while (done < sizeof header) {
        const ssize_t got = readForLook(fd, header + done, sizeof header - done, off_t(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += std::size_t(got);
    }
    return true;
}

// The header of the file `held` (an O_PATH descriptor) describes. It is read through a second
// descriptor of that very file, had from the first rather than from its name, and only when the
// file is none of ours: closing a descriptor that can read drops every lock the process holds on
// the file, and the name may lead to our database by now.
Header headerOf(int held)
{
    struct stat status {};
    if (::fstat(held, &status) != 0)
        return Header::Unreadable;
    if (!S_ISREG(status.st_mode) || status.st_size < 16)
        return Header::None;
    if (g_guarded.load(std::memory_order_acquire) != 0) {
        const std::lock_guard lock(g_mutex);
        if (g_files && isGuardedIdentity(status))
            return Header::Sqlite;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", held);
    const int fd = rawOpenAt(AT_FDCWD, self, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    if (fd < 0)
        return Header::Unreadable; // no /proc, another user's file, a lease: cannot tell
    Header found = Header::Unreadable;
    struct stat opened {};
    char header[16] = {};
    if (::fstat(fd, &opened) == 0 && same(opened, status.st_dev, status.st_ino) && readHeader(fd, header))
        found = std::memcmp(header, "SQLite format 3", 16) == 0 ? Header::Sqlite : Header::None;
    ::close(fd);
    return found;
}

// Whether `path` is a regular file (not a link) that starts with SQLite's header. A check that
// cannot tell refuses: a regular file of 16 bytes or more whose header this process cannot read
// (another user's file, a lease another program holds on it, an error midway) may be another
// program's database just the same. A name the kernel cannot reach for looping links or its
// length is left to the kernel, which fails the call on any name in that folder as well. The
// look is made on one file from first to last, whatever takes the name meanwhile.
Header sqliteHeaderAt(int dirFd, const char* path)
{
    // O_PATH: the descriptor reads nothing, and its close drops no lock of any file, ours too.
    const int held = rawOpenAt(dirFd, path, O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
    if (held < 0)
        return notThere(errno) || errno == ELOOP || errno == ENAMETOOLONG ? Header::None : Header::Unreadable;
    if (afterLookHoldsFile)
        afterLookHoldsFile(dirFd, path);
    const Header found = headerOf(held);
    ::close(held);
    return found;
}

// The database beside which `path` (as the kernel takes it) names a companion, or empty: the
// name with its "-wal", "-shm" or "-journal" cut off, when that is an SQLite database or cannot
// be told from one. With `follow`, a link at the end of the name is followed as an open follows
// it (a settings file linked to another program's "-wal", say); where the guard cannot follow it
// as the kernel would, it cannot tell.
ForeignDatabase foreignDatabaseOf(int dirFd, std::string path, bool follow)
{
    for (int links = 0;; ++links) {
        const std::string_view name = split(path).name;
        for (std::string_view companion : kCompanions) {
            if (companion.empty() || name.size() <= companion.size() || !endsWithIgnoringAsciiCase(name, companion))
                continue;
            std::string database = path.substr(0, path.size() - companion.size());
            const Header header = sqliteHeaderAt(dirFd, database.c_str());
            if (header != Header::None)
                return ForeignDatabase{std::move(database), header == Header::Unreadable};
        }
        if (!follow)
            return {};
        switch (followLink(dirFd, path, links)) {
        case Link::None: return {};
        case Link::CannotTell: return ForeignDatabase{{}, false, true};
        case Link::Followed: break;
        }
    }
}

// The folder of `name` (the text before its last slash, or the working folder), opened as the
// kernel resolves it, and the name in it.
std::optional<Place> placeOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    if (slash + 1 == name.size())
        return std::nullopt;
    const std::string folder = slash == std::string::npos ? std::string(".")
                             : slash == 0                 ? std::string("/")
                                                          : name.substr(0, slash);
    Place place;
    place.base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (place.base == "." || place.base == "..")
        return std::nullopt;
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

std::uint64_t GuardDatabaseFile(const std::vector<std::string>& names)
{
    const KeepErrno keep;
    if (names.empty())
        return 0;
    Guarded file;
    struct stat status {};
    if (::stat(names.front().c_str(), &status) != 0)
        return 0;
    file.dev = status.st_dev;
    file.ino = status.st_ino;
    // SQLite keeps its companions beside the file a link points at; the name given counts too.
    for (const std::string& name : names) {
        std::optional<Place> place = placeOf(name);
        if (!place)
            continue;
        bool known = false;
        for (const Place& other : file.places)
            known = known || (other.dev == place->dev && other.ino == place->ino && other.base == place->base);
        if (known)
            ::close(place->dirFd);
        else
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
    const KeepErrno keep;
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

bool IsGuardedFile(int dirFd, const char* path) { return guarded(dirFd, path, true); }

bool IsGuardedName(int dirFd, const char* path) { return guarded(dirFd, path, false); }

bool IsSqliteDatabaseFile(int dirFd, const char* path)
{
    if (!path)
        return false;
    const KeepErrno keep;
    return sqliteHeaderAt(dirFd, kernelName(path).c_str()) != Header::None;
}

ForeignDatabase ForeignDatabaseOf(int dirFd, const char* path)
{
    if (!path)
        return {};
    const KeepErrno keep;
    return foreignDatabaseOf(dirFd, kernelName(path), true);
}

int OpenPastTheGuard(const char* path, int flags, int mode) { return rawOpenAt(AT_FDCWD, path, flags, mode_t(mode)); }

int UnlinkPastTheGuard(const char* path) { return int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0)); }

int MkdirPastTheGuard(const char* path, mode_t mode) { return int(::syscall(SYS_mkdirat, AT_FDCWD, path, mode)); }

int RmdirPastTheGuard(const char* path) { return int(::syscall(SYS_unlinkat, AT_FDCWD, path, AT_REMOVEDIR)); }

namespace {

bool refuse()
{
    errno = EACCES;
    return true;
}

// Beside another program's database, or where the guard cannot tell whether it is.
bool besideAnotherDatabase(int dirFd, const char* path, bool follow)
{
    const KeepErrno keep;
    const ForeignDatabase found = foreignDatabaseOf(dirFd, kernelName(path), follow);
    return found.cannotFollow || !found.path.empty();
}

// A call that makes, replaces, removes or links the name itself: refused on the guarded files
// and on the files beside another program's database.
bool refusedName(int dirFd, const char* path)
{
    if (!path)
        return false;
    if (IsGuardedName(dirFd, path))
        return refuse();
    return besideAnotherDatabase(dirFd, path, false) && refuse();
}

// A call that follows a link at the end of the name: refused on the guarded files, and, when it
// makes or writes the file, on the files beside another program's database. Reading those
// takes no lock of anybody's.
bool refusedFile(int dirFd, const char* path, bool writes)
{
    if (!path)
        return false;
    if (IsGuardedFile(dirFd, path))
        return refuse();
    return writes && besideAnotherDatabase(dirFd, path, true) && refuse();
}

// A stream reopened without a name: the C library reopens the file the stream has open through
// /proc/self/fd, by its own internal open, past the guard. So the reopen is checked as an open
// of that file: the file is found by its descriptor; the name the kernel gives for the
// descriptor is its name beside a database only while that name still leads to the same file.
// A regular file that no name of the kernel's leads to any more, but that other names may (a
// link removed since the stream was opened), cannot be told from another program's companion;
// a file no name leads to at all is nobody's companion. A pipe, a terminal or a socket is none.
bool refusedReopen(FILE* stream, bool writes)
{
    if (!stream)
        return false;
    bool refused = false;
    {
        const KeepErrno keep;
        const int fd = ::fileno(stream);
        struct stat status {};
        if (fd < 0 || ::fstat(fd, &status) != 0)
            return false; // the C library's reopen fails on it too
        if (g_guarded.load(std::memory_order_acquire) != 0) {
            const std::lock_guard lock(g_mutex);
            refused = g_files && isGuardedIdentity(status);
        }
        if (!refused && writes && S_ISREG(status.st_mode)) {
            char self[40];
            std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
            char name[PATH_MAX];
            const ssize_t length = ::readlink(self, name, sizeof name - 1);
            struct stat there {};
            if (length > 0 && name[0] == '/') {
                name[length] = '\0';
                if (::fstatat(AT_FDCWD, name, &there, AT_SYMLINK_NOFOLLOW) == 0
                    && same(there, status.st_dev, status.st_ino))
                    refused = !foreignDatabaseOf(AT_FDCWD, kernelName(name), false).path.empty();
                else
                    refused = status.st_nlink > 0;
            } else {
                refused = status.st_nlink > 0;
            }
        }
    }
    return refused && refuse();
}

// O_TMPFILE makes a file without a name in the folder named; linkat gives it one later.
bool opensToWrite(int flags)
{
    return (flags & O_TMPFILE) != O_TMPFILE && ((flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0);
}

bool opensToWrite(const char* modes)
{
    return modes && (std::strchr(modes, 'w') || std::strchr(modes, 'a') || std::strchr(modes, '+'));
}

int guardedOpen(int dirFd, const char* path, int flags, mode_t mode)
{
    if (refusedFile(dirFd, path, opensToWrite(flags)))
        return -1;
    return rawOpenAt(dirFd, path, flags, mode);
}

bool nameExists(int dirFd, const char* path)
{
    const KeepErrno keep;
    struct stat status {};
    return ::fstatat(dirFd, path, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Besides the guarded files: another program's database is neither replaced nor swapped away,
// whoever has it open (its guard does not know our calls), and the files beside it are neither
// moved away nor made or replaced. A rename told to replace nothing, onto a name that is there,
// is the kernel's to refuse: EEXIST, which Qt reads as "the file exists".
bool refusedRename(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned flags)
{
    if (refusedName(oldDir, oldPath))
        return true;
    if (IsGuardedName(newDir, newPath))
        return refuse();
    if ((flags & RENAME_NOREPLACE) != 0 && newPath && nameExists(newDir, newPath))
        return false;
    if (refusedName(newDir, newPath))
        return true;
    if ((flags & RENAME_EXCHANGE) != 0)
        return (IsSqliteDatabaseFile(newDir, newPath) || IsSqliteDatabaseFile(oldDir, oldPath)) && refuse();
    return (flags & RENAME_NOREPLACE) == 0 && IsSqliteDatabaseFile(newDir, newPath) && refuse();
}

// The C library's own definition of a function this file defines.
template <class Function>
Function next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

} // namespace

} // namespace db::detail

#ifdef __linux__

using db::detail::opensToWrite;
using db::detail::refusedFile;
using db::detail::refusedName;

// Calls the C library's own `name` with the arguments given, once the guard has let the call
// through. ENOSYS should the C library not have it.
#define SHUHENG_NEXT(name, failed, ...)                                                                       \
    do {                                                                                                       \
        static const auto real = db::detail::next<decltype(&::name)>(#name);                                  \
        if (!real) {                                                                                           \
            errno = ENOSYS;                                                                                    \
            return failed;                                                                                     \
        }                                                                                                      \
        return real(__VA_ARGS__);                                                                              \
    } while (false)

// The C library's entry points, the checked ones (_FORTIFY_SOURCE) included, which the other
// libraries call when the mode is not known at compile time.
extern "C" {

int __open(const char* path, int flags, ...);
int __open64(const char* path, int flags, ...);
int __open_2(const char* path, int flags);
int __open64_2(const char* path, int flags);
int __openat_2(int dirFd, const char* path, int flags);
int __openat64_2(int dirFd, const char* path, int flags);

// O_TMPFILE needs the mode as O_CREAT does (__OPEN_NEEDS_MODE says both).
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

int __open(const char* path, int flags, ...)
{
    SHUHENG_OPEN_MODE(flags)
    return db::detail::guardedOpen(AT_FDCWD, path, flags, mode);
}

int __open64(const char* path, int flags, ...)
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

int creat(const char* path, mode_t mode)
{
    return db::detail::guardedOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

int creat64(const char* path, mode_t mode)
{
    return db::detail::guardedOpen(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode);
}

// The C library's stdio opens call its internal open, not the one above: libXcursor's cursor
// themes, libxkbcommon's compose files and libstdc++'s file streams come through here.
FILE* fopen(const char* path, const char* modes)
{
    if (refusedFile(AT_FDCWD, path, opensToWrite(modes)))
        return nullptr;
    SHUHENG_NEXT(fopen, nullptr, path, modes);
}

FILE* fopen64(const char* path, const char* modes)
{
    if (refusedFile(AT_FDCWD, path, opensToWrite(modes)))
        return nullptr;
    SHUHENG_NEXT(fopen64, nullptr, path, modes);
}

// A refused reopen leaves the stream as it was; the C library would close it first. Without a
// name, the stream's own file is reopened.
FILE* freopen(const char* path, const char* modes, FILE* stream)
{
    const bool writes = opensToWrite(modes);
    if (path ? refusedFile(AT_FDCWD, path, writes) : db::detail::refusedReopen(stream, writes))
        return nullptr;
    SHUHENG_NEXT(freopen, nullptr, path, modes, stream);
}

FILE* freopen64(const char* path, const char* modes, FILE* stream)
{
    const bool writes = opensToWrite(modes);
    if (path ? refusedFile(AT_FDCWD, path, writes) : db::detail::refusedReopen(stream, writes))
        return nullptr;
    SHUHENG_NEXT(freopen64, nullptr, path, modes, stream);
}

int mkdir(const char* path, mode_t mode) noexcept
{
    if (refusedName(AT_FDCWD, path))
        return -1;
    SHUHENG_NEXT(mkdir, -1, path, mode);
}

int mkdirat(int dirFd, const char* path, mode_t mode) noexcept
{
    if (refusedName(dirFd, path))
        return -1;
    SHUHENG_NEXT(mkdirat, -1, dirFd, path, mode);
}

int mknod(const char* path, mode_t mode, dev_t device) noexcept
{
    if (refusedName(AT_FDCWD, path))
        return -1;
    SHUHENG_NEXT(mknod, -1, path, mode, device);
}

int mknodat(int dirFd, const char* path, mode_t mode, dev_t device) noexcept
{
    if (refusedName(dirFd, path))
        return -1;
    SHUHENG_NEXT(mknodat, -1, dirFd, path, mode, device);
}

int mkfifo(const char* path, mode_t mode) noexcept
{
    if (refusedName(AT_FDCWD, path))
        return -1;
    SHUHENG_NEXT(mkfifo, -1, path, mode);
}

int mkfifoat(int dirFd, const char* path, mode_t mode) noexcept
{
    if (refusedName(dirFd, path))
        return -1;
    SHUHENG_NEXT(mkfifoat, -1, dirFd, path, mode);
}

int rename(const char* oldPath, const char* newPath) noexcept
{
    if (db::detail::refusedRename(AT_FDCWD, oldPath, AT_FDCWD, newPath, 0))
        return -1;
    SHUHENG_NEXT(rename, -1, oldPath, newPath);
}

int renameat(int oldDir, const char* oldPath, int newDir, const char* newPath) noexcept
{
    if (db::detail::refusedRename(oldDir, oldPath, newDir, newPath, 0))
        return -1;
    SHUHENG_NEXT(renameat, -1, oldDir, oldPath, newDir, newPath);
}

int renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned flags) noexcept
{
    if (db::detail::refusedRename(oldDir, oldPath, newDir, newPath, flags))
        return -1;
    SHUHENG_NEXT(renameat2, -1, oldDir, oldPath, newDir, newPath, flags);
}

int unlink(const char* path) noexcept
{
    if (refusedName(AT_FDCWD, path))
        return -1;
    SHUHENG_NEXT(unlink, -1, path);
}

int unlinkat(int dirFd, const char* path, int flags) noexcept
{
    if (refusedName(dirFd, path))
        return -1;
    SHUHENG_NEXT(unlinkat, -1, dirFd, path, flags);
}

int remove(const char* path) noexcept
{
    if (refusedName(AT_FDCWD, path))
        return -1;
    SHUHENG_NEXT(remove, -1, path);
}

int rmdir(const char* path) noexcept
{
    if (refusedName(AT_FDCWD, path))
        return -1;
    SHUHENG_NEXT(rmdir, -1, path);
}

// A new name for the database is a way to it; a link of ours is followed only when asked.
int link(const char* oldPath, const char* newPath) noexcept
{
    if (refusedName(AT_FDCWD, oldPath) || refusedName(AT_FDCWD, newPath))
        return -1;
    SHUHENG_NEXT(link, -1, oldPath, newPath);
}

int linkat(int oldDir, const char* oldPath, int newDir, const char* newPath, int flags) noexcept
{
    const bool follow = (flags & AT_SYMLINK_FOLLOW) != 0;
    if ((follow ? refusedFile(oldDir, oldPath, true) : refusedName(oldDir, oldPath)) || refusedName(newDir, newPath))
        return -1;
    SHUHENG_NEXT(linkat, -1, oldDir, oldPath, newDir, newPath, flags);
}

// The text a link holds reaches nothing until something follows it, and what follows it meets
// the guard; the name the link is made under is where SQLite would find it.
int symlink(const char* target, const char* linkPath) noexcept
{
    if (refusedName(AT_FDCWD, linkPath))
        return -1;
    SHUHENG_NEXT(symlink, -1, target, linkPath);
}

int symlinkat(const char* target, int dirFd, const char* linkPath) noexcept
{
    if (refusedName(dirFd, linkPath))
        return -1;
    SHUHENG_NEXT(symlinkat, -1, target, dirFd, linkPath);
}

int truncate(const char* path, off_t length) noexcept
{
    if (refusedFile(AT_FDCWD, path, true))
        return -1;
    SHUHENG_NEXT(truncate, -1, path, length);
}

int truncate64(const char* path, off64_t length) noexcept
{
    if (refusedFile(AT_FDCWD, path, true))
        return -1;
    SHUHENG_NEXT(truncate64, -1, path, length);
}

} // extern "C"

#undef SHUHENG_NEXT

#endif // __linux__

#endif // _WIN32
