#pragma once
// The files the program writes for itself from what the database keeps: an attachment handed to
// the program that opens it, a template's page and its pictures, a seal's picture. Whatever such
// a copy holds (another user may have stored an SQLite database as an attachment), the name is
// the program's own, so the next copy under that name replaces it, unless the program it was
// handed to has it open as a database still. It never does so by renaming
// over it: no rename in the process may replace a file that starts as an SQLite database does
// (platform/db/open_guard.h), since that might be another program's database.

#include <QByteArray>
#include <QString>

namespace vb {

// Writes `bytes` to `path` as the program's working copy. A regular file there that holds these
// bytes already is kept as it is. Otherwise the new copy is written beside, under a temporary
// name, and flushed to the disk; only then is what stood at `path` removed (a link itself, never
// what it points at), and the new copy takes the name only while nothing else has taken it
// meanwhile (vb::PutInPlace). A replaced file's
// permission bits carry over to the new copy; a new one gets the mode the user's umask gives.
// A folder at `path` is never removed: it is a failure.
//
// A copy handed to another program may be an SQLite database that the program opened and wrote
// to: SQLite then keeps `path`-wal and `path`-shm (or `path`-journal) beside it, and would read
// them into whatever next stood at `path`. While any file stands under one of those names (a
// link or a folder as well), nothing is written, kept or removed, even when the copy already
// holds these bytes: the message says that another program has the copy open.
//
// Empty when the copy is there; otherwise the message ("无法写入文件“<path>”：<reason>", the
// reason in Chinese, or the one about the other program), and no half-written file remains.
// The caller checks db::DatabaseFileRefusal first.
QString WriteWorkingCopy(const QString& path, const QByteArray& bytes);

namespace detail {

// The rename that gives a name only while no file has it (Linux's renameat2 with
// RENAME_NOREPLACE): 0, or -1 with errno set. Tests put in its place one that answers as a file
// system without such a rename does.
extern int (*renameNoReplace)(const char* from, const char* to);

// Called after the old copy is removed and before the new one takes its name, where another
// program could put a file at the name; tests put one there. None in the program.
extern void (*afterOldCopyRemoved)(const QString& path);

} // namespace detail

} // namespace vb
