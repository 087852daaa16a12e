#include "shell/program_info.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

ProgramVersion CurrentProgramVersion()
{
    return ProgramVersion{SHUHENG_VERSION_MAJOR, SHUHENG_VERSION_MINOR, SHUHENG_VERSION_PATCH};
}

QString ExecutableName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

void AdoptExecutableName() { QCoreApplication::setApplicationName(ExecutableName()); }

QString UserDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return QString();
    return folder;
}
