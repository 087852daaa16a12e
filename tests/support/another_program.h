#pragma once
// Files made, linked, moved or removed beside a database that is open in this process. Nothing
// in the process but SQLite may do that while the database is open (the open guard refuses it),
// so a test that needs such a file has another program make it, as a user's other programs
// would.

#include <QString>

// `ln TARGET LINK`: a hard link to TARGET.
bool HardLinkByAnotherProgram(const QString& target, const QString& link);
// `mv -T FROM TO`.
bool MoveByAnotherProgram(const QString& from, const QString& to);
// `rm -f PATH`.
bool RemoveByAnotherProgram(const QString& path);

// SQLite's own shell, which tools/install-deps installs; empty when it is not there.
QString SqliteShell();
// SQLite's shell opens the database at `path`, runs `sql` and closes it again, as another
// program that uses the database does: what it printed, trimmed.
QString InSqliteShell(const QString& path, const QString& sql);
