/*
 * Starts the application from the command line and runs it until it exits.
 */
#include "app/command_line.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    const std::unique_ptr<QCoreApplication> application = StartApplication(argc, argv);
    return RunApplication(*application);
}
