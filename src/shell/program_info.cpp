#include "shell/program_info.h"

#include <QCoreApplication>
#include <QFileInfo>

ProgramVersion CurrentProgramVersion()
{
    return ProgramVersion{SHUHENG_VERSION_MAJOR, SHUHENG_VERSION_MINOR, SHUHENG_VERSION_PATCH};
}

QString ExecutableName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }
