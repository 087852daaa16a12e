#pragma once
// Data procedures the dialogs of every subsystem call: whole files kept in byte columns, the
// privilege-group existence tests and the project-management flag. They use gConn and
// LoginSession; failures of the existence tests and the flag go back to the calling handler.

#include "platform/db/error.h"

#include <QString>
#include <QVariant>

// Reads the whole file into `field` (the value the caller then writes to its byte column).
// Returns true when the field holds the file's bytes. A missing or unreadable file, one that
// is no regular file (a folder, a FIFO, a device) or is larger than 64 MB, and an empty file,
// leave the field as it was and return false after a message (information icon, title
// "写图像数据出错!"), so the caller does not save its row.
bool SaveFileToField(QVariant& field, const QString& fileName);

// Writes the bytes of a byte column's value to the file as the program's working copy
// (vb::WriteWorkingCopy): it replaces a file of that name, whatever that holds, and a file that
// holds these bytes already is left as it is; a file that another program has open as a
// database (its -wal, -shm or -journal beside it) is not touched. Returns false without touching
// the disk when the value is NULL or shorter than 8 bytes.
// A failed write shows the writer's message, "无法写入文件“<file>”：<reason>" or that another
// program has the file open (critical icon, title "下载文件出错!"), and returns false; no
// half-written file remains.
bool SaveFieldToFile(const QVariant& field, const QString& fileName);

// Whether a group other than `groupCode` carries the name `groupName`.
db::Result<bool> GroupNameExists(const QString& groupCode, const QString& groupName);
// Whether a group has the code.
db::Result<bool> GroupIDExists(const QString& groupCode);

// Sets gHasProjectRight: whether the session's department and position hold the special
// permission "项目管理". On failure the flag keeps its value.
db::Status SetProjectManagementFlag();
