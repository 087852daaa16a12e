#pragma once
// The program's own command-line options (everything else is the host's hand-over):
//   --create-demo PATH   create the demo database at PATH (never over an existing file)
//   --scale N            with --create-demo: add a large organisation, N times the size of a
//                        big company (large_organisation.h)
//   --database PATH      run on the SQLite database at PATH instead of the one the settings
//                        store names

#include <QString>
#include <QStringList>

#include <memory>

class QCoreApplication;

// A Windows command line (GetCommandLineW) without the program's name and the blanks after it:
// the rest as it stands.
QString CommandLineAfterProgramName(const QString& commandLine);

// Whether the arguments ask for work that needs no window.
bool IsConsoleCommand(int argc, char* argv[]);
// Runs --create-demo; the process's exit code.
int RunConsoleCommand(const QStringList& arguments);
// What the arguments (the program's name first) ask of the program that shows windows.
struct ProgramCommand {
    bool usageError = false; // --database without a file
    QString database;        // --database's file; empty: the database the settings name
    QString handOver;        // the rest, joined by blanks
};
ProgramCommand ParseProgramCommand(const QStringList& arguments);
// Runs the program: the hand-over or the login, then the event loop; the process's exit code.
int RunProgram(const QStringList& arguments);

// How the process starts, whichever way it goes: the application the arguments ask for (one
// without windows for a console command, else one with them, its icon, the toolkit's texts in
// Chinese and the hourglass while the database waits), named after the executable before
// anything names a folder after it. `argc` must outlive the application.
std::unique_ptr<QCoreApplication> StartApplication(int& argc, char* argv[]);
// Runs what the arguments ask of an application StartApplication made; the process's exit code.
int RunApplication(QCoreApplication& application);
