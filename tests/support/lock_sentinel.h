#pragma once
// The sentinel under every test. When a test's connection opens an SQLite file, the sentinel
// notes which file it is and which "-shm" belongs to it; whenever the connection closes it (the
// database fixture closes the shared one as each test ends), the same files must still be there
// under those names, and this process must still hold the locks SQLite keeps on them. On Linux
// any open and close of the database file elsewhere in the process drops them, and a move or a
// removal loses the file for every other program, so a test in which anything reached the file
// fails; a test in which nothing did is left alone. Every test program has it
// (cmake: --undefined=shuheng_lock_sentinel).

#include <QString>

// What a connection in WAL mode lost, as the sentinel tells it, or empty when it lost nothing:
// `path` is the database file as SQLite names it; `fileKey` and `shmKey` the identities the
// file and its "-shm" had at the open ("major:minor:inode", as /proc/locks writes them; empty
// for a "-shm" not there then). Reads /proc/locks and the files' status, and opens neither file.
QString WhatTheConnectionLost(const QString& path, const QByteArray& fileKey, const QByteArray& shmKey);
// The identity of a file as /proc/locks writes it; empty when there is no such file.
QByteArray LockKey(const QString& path);
