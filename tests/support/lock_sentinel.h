#pragma once
// The sentinel under every test: whenever a test closes an SQLite connection it had opened (the
// database fixture closes the shared one as each test ends), the locks SQLite keeps on the file
// must still be there. On Linux any open and close of the database file elsewhere in the
// process drops them, whatever did it, so a test in which anything reached the file fails.
// Every test program has it (tests/support/CMakeLists.txt links it in).

#include <QString>

// Why this process does not hold the locks an SQLite connection in WAL mode keeps while it is
// open: a read lock on the database file and one on its "-shm". Empty when it holds both.
// Reads /proc/locks, which opens neither file.
QString MissingDatabaseLocks(const QString& path);
