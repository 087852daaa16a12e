#pragma once
// The sentinel under every test. When a test's connection opens an SQLite file, the sentinel
// notes which file it is and which "-shm" belongs to it; whenever the connection closes it (the
// database fixture closes the shared one as each test ends), the same files must still be there
// under those names, and this process must still hold the locks SQLite keeps on them. On Linux
// any open and close of the database file elsewhere in the process drops them, and a move or a
// removal loses the file for every other program, so a test in which anything reached the file
// fails; a test in which nothing did is left alone. Every test program has it
// (cmake: --undefined=shuheng_lock_sentinel).
