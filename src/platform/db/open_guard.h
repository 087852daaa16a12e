#pragma once
// The floor under "nothing else in the program opens the database file". Where POSIX locks
// belong to the process (Linux), closing any descriptor of a file drops every lock the process
// holds on it, SQLite's included; another program that then opens and closes the database
// deletes its "-wal" under us, and what we write next is lost. Qt opens files for many reasons
// a page, a tooltip, the clipboard, an SVG picture or a settings file can give it, and mending
// those one at a time has never closed them all. So the program defines the C library's open
// functions itself (the executable's definitions come first for every library, Qt's plugins
// too): while a database is open, an open of its file, or of the "-wal", "-shm" or "-journal"
// beside it, fails with EACCES unless it comes from SQLite, whose unix VFS is given an open of
// its own that goes straight to the kernel. A check costs a few stat calls and runs only while
// a database is open; opens are rare. Windows keeps its locks per handle and needs none of this.
//
// DatabaseFileRefusal (database_file.h) gives the user a message before it comes to this.

#include <cstdint>
#include <string>

namespace db::detail {

// Starts guarding a database file that SQLite has just opened: `path` as it was given (made
// absolute) and `real`, the same with every link resolved. The file and its folders are
// identified by device and inode, so a later rename of the file or of a folder, and other
// links to it, are refused too. Returns a token for Unguard; 0 when the file cannot be
// identified.
std::uint64_t GuardDatabaseFile(const std::string& path, const std::string& real);
void UnguardDatabaseFile(std::uint64_t token);

// Whether `path`, relative to the folder `dirFd` (AT_FDCWD: the working folder) as openat
// takes it, names a guarded database file or one of its companions, existing or not yet.
// Opens nothing.
bool IsGuardedFile(int dirFd, const char* path);

// open() as SQLite's unix VFS calls it, past the guard.
int OpenPastTheGuard(const char* path, int flags, int mode);

} // namespace db::detail
