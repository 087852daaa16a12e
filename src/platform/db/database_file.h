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
// opened through a link, beside the file the link points at. Compared by device and inode, so
// that links, other spellings and a later rename are refused too. Reads no file, only their
// status.
QString DatabaseFileRefusal(const QString& path);

namespace detail {
// Kept by the connection while it has the file open.
void AddOpenDatabaseFile(const QString& path);
void RemoveOpenDatabaseFile(const QString& path);
} // namespace detail

} // namespace db
