#pragma once
// The files of the SQLite databases this program has open, so that no other feature opens
// them. On Linux a process's locks on a file are dropped as soon as any descriptor of that
// file in the process is closed: a picture, template, attachment or workbook read from or
// written to the database file would leave the connection without its locks, and another
// program closing the database would then delete its "-wal" and "-shm" under the running one.

#include <QString>

namespace db {

// Empty when `path` may be opened as another feature's input or output; otherwise the message
// that refuses it: `path` names the file of an open SQLite connection or one of the files
// beside it ("-wal", "-shm", "-journal"), beside the name it was opened by or, for a database
// opened through a link, beside the file the link points at. Compared by the device and inode of
// the file and of its folder, so that links, other spellings, a later rename of the file or of
// its folder are refused too; and a name of the "-wal", "-shm" or "-journal" beside another
// program's SQLite database (whose header alone is read), which this program must neither make
// nor write; a file there whose header cannot be read (another user's, a leased one) may be such
// a database, and the message says so. Those names are compared as a file system that ignores
// case compares them ("S.sqlite-JOURNAL" is the journal of "S.sqlite"), ASCII letters alike. A
// name that passes a link the guard cannot follow as the kernel would (more than 40 links, a link
// it cannot read, a name longer than the kernel takes) may lead to any of these, and is refused
// too. The open guard (open_guard.h) makes the same tests for every call in the process.
QString DatabaseFileRefusal(const QString& path);

namespace detail {
// Kept by the connection while it has the file open: `path` as the connection was given it, and
// `sqliteName` as SQLite names the file it opened (sqlite3_db_filename). Returns the token that
// RemoveOpenDatabaseFile takes.
quint64 AddOpenDatabaseFile(const QString& path, const QString& sqliteName);
void RemoveOpenDatabaseFile(quint64 token);
} // namespace detail

} // namespace db
