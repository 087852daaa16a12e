#pragma once
// The floor under "nothing in the process but SQLite reaches the database file". Where POSIX
// locks belong to the process (Linux), closing any descriptor of a file drops every lock the
// process holds on it, SQLite's included; another program that then opens and closes the
// database deletes its "-wal" under us, and what we write next is lost. A file made, moved or
// removed where SQLite keeps its files (a folder named "-journal", say) stops every program
// that opens the database. Qt and the libraries it loads reach files for many reasons a page, a
// tooltip, the clipboard, a picture, a cursor theme or a settings file can give them, and
// mending those one at a time has never closed them all.
//
// So the program defines the C library's entry points that take a file name itself (the
// executable's definitions come first for every library, Qt's plugins too): the opens (open,
// openat, their 64-bit and checked variants, creat, fopen, freopen: a stream reopened without a
// name is an open of the file it has open), making (mkdir, mknod, mkfifo), moving (rename,
// renameat, renameat2), removing (unlink, unlinkat, remove, rmdir), linking (link, linkat,
// symlink, symlinkat) and truncating (truncate). While a database is open, each fails with
// EACCES when the name it reaches is the database, or its "-wal", "-shm" or "-journal",
// existing or not yet, under any name; SQLite's unix VFS is given opens, removals and folder
// calls of its own that go straight to the kernel. Besides, whether or not
// a database is open, no rename replaces or swaps away a file that is an SQLite database, and
// nothing makes, writes, truncates, replaces, removes or links "X-wal", "X-shm" or "X-journal"
// beside a file X that is one: another copy of the program, or any other program, may have it
// open, and its guard does not know ours. A check that cannot tell refuses: a file whose header
// this process cannot read (another user's, one under another program's lease) is taken for
// one. A name is taken as the kernel takes it: trailing slashes and "/." hide nothing; links are
// followed as far as the kernel follows them (40), and a name the guard cannot follow as the
// kernel would (more than 40 links, a link it cannot read, a relative link whose name built as
// text would be longer than any the kernel takes) is refused. SQLite's names are compared as a
// file system that ignores case compares them (a CIFS share, FAT: "X-JOURNAL" is X's journal
// there), on every file system, ASCII letters alike. The look at a file X holds it by a
// descriptor that reads nothing and whose close drops no lock, and reads its header through a
// second descriptor of that same file only when it is none of ours: it never opens our
// database, whatever takes the name X meanwhile.
//
// A check costs a few stat calls and runs only while a database is open; such calls are rare.
// The look beside another program's database is made only for names that end in one of the
// three suffixes (and, for opens that write, at a link's target), so it costs nothing else.
// Outside the guard: the C library's opens of its own files (locale and time-zone data, the
// user database) and the dynamic loader's of libraries, which call the kernel directly.
// Windows keeps its locks per handle and needs none of this.
//
// DatabaseFileRefusal (database_file.h) gives the user a message before it comes to this.
//
// The same file makes a write past the file-size limit (ulimit -f) fail with EFBIG, as a write
// to a full disk fails, instead of SIGXFSZ ending the process: it catches the signal from the
// process's start (open_guard.cpp says why there).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace db::detail {

// Starts guarding a database file that SQLite has just opened, under every name in `names`:
// the name it was given (unchanged: its folder is resolved by the kernel, so "link/.." is the
// folder above the link's target, not the text with "link/.." cut out) and the names SQLite and
// the kernel resolve it to. The file and its folders are identified by device and inode, so a
// later rename of the file or of a folder, and other links to it, are refused too. Returns a
// token for UnguardDatabaseFile; 0 when the file cannot be identified.
std::uint64_t GuardDatabaseFile(const std::vector<std::string>& names);
void UnguardDatabaseFile(std::uint64_t token);

// Whether `path`, relative to the folder `dirFd` (AT_FDCWD: the working folder) as openat
// takes it, reaches a guarded database file or one of its companions, existing or not yet,
// when followed as an open follows it (links included). Opens nothing; leaves errno as it was.
bool IsGuardedFile(int dirFd, const char* path);
// The same for a call that acts on the name itself and not on what a link there points at
// (making, moving, removing, the name a link is made under).
bool IsGuardedName(int dirFd, const char* path);
// Whether `path` names a regular file (not through a link) that starts with SQLite's header.
// A check that cannot tell refuses: a regular file of 16 bytes or more whose first 16 bytes
// this process cannot read (another user's, one another program holds a lease on, a read that
// fails midway) counts as one, for the rules beside a database and for the renames that would
// replace or swap it alike.
bool IsSqliteDatabaseFile(int dirFd, const char* path);
// The SQLite database whose "-wal", "-shm" or "-journal" `path` names, existing or not yet
// (followed through a link at its end, as an open follows it): the name with the suffix cut off,
// when that is a regular file that starts with SQLite's header or whose header cannot be read
// (`unreadable`). Whichever program has that database open, nothing in this one makes, writes,
// replaces, removes, links or swaps those files: another copy's guard does not know our calls.
struct ForeignDatabase {
    std::string path; // empty: `path` is beside no database
    bool unreadable = false;
    // The name passes a link the guard cannot follow as the kernel would (more than 40 links in
    // a row, a link it cannot read, a name longer than the kernel takes): it may lead anywhere,
    // and is refused. `path` is empty then.
    bool cannotFollow = false;
};
ForeignDatabase ForeignDatabaseOf(int dirFd, const char* path);

// Test seams. Called as soon as the look at a file (IsSqliteDatabaseFile, ForeignDatabaseOf)
// holds it, before it reads anything, where another program could put another file at its
// name; none in the program.
extern void (*afterLookHoldsFile)(int dirFd, const char* path);
// The look's read of a file's first bytes: pread() in the program; tests make it fail.
extern ssize_t (*readForLook)(int fd, void* buffer, std::size_t size, off_t offset);

// The calls SQLite's unix VFS makes, past the guard.
int OpenPastTheGuard(const char* path, int flags, int mode);
int UnlinkPastTheGuard(const char* path);
int MkdirPastTheGuard(const char* path, mode_t mode);
int RmdirPastTheGuard(const char* path);

} // namespace db::detail
