#include "app/command_line.h"
#include "platform/ui/seams.h"
#include "shell/banner.h"
#include "shell/program_info.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char* argv[])
{
    if (IsConsoleCommand(argc, argv)) {
        QCoreApplication app(argc, argv);
        AdoptExecutableName();
        return RunConsoleCommand(app.arguments());
    }
    QApplication app(argc, argv);
    AdoptExecutableName();
    QApplication::setWindowIcon(ProgramIcon());
    ui::LoadChineseToolkitTexts();
    ui::ShowHourglassWhileDatabaseWaits();
    return RunProgram(app.arguments());
}
