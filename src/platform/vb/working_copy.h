#pragma once
// The files the program writes for itself from what the database keeps: an attachment handed to
// the program that opens it, a template's page and its pictures, a seal's picture. Whatever such
// a copy holds (another user may have stored an SQLite database as an attachment), the name is
// the program's own, so the next copy under that name replaces it. It never does so by renaming
// over it: no rename in the process may replace a file that starts as an SQLite database does
// (platform/db/open_guard.h), since that might be another program's database.

#include <QByteArray>
#include <QString>

namespace vb {

// Writes `bytes` to `path` as the program's working copy. A regular file there that holds these
// bytes already is kept as it is. Otherwise the new copy is written beside, under a temporary
// name; what stood at `path` is removed (a link itself, never what it points at), and the new
// copy takes the name only while nothing else has taken it meanwhile. A replaced file's
// permission bits carry over to the new copy; a new one gets the mode the user's umask gives.
// A folder at `path` is never removed: it is a failure.
//
// Empty when the copy is there; otherwise the message "无法写入文件“<path>”：<reason>", and no
// half-written file remains. The caller checks db::DatabaseFileRefusal first.
QString WriteWorkingCopy(const QString& path, const QByteArray& bytes);

} // namespace vb
