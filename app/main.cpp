#include "app/command_line.h"
#include "platform/ui/seams.h"
#include "shell/banner.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char* argv[])
{
    if (IsConsoleCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        return RunConsoleCommand(app.arguments());
    }
    QApplication app(argc, argv);
    QApplication::setWindowIcon(ProgramIcon());
    ui::LoadChineseToolkitTexts();
    ui::ShowHourglassWhileDatabaseWaits();
    return RunProgram(app.arguments());
}
